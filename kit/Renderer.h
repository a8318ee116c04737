#pragma once

#include "Geometry.h"

#include <cairo.h>
#include <cstddef>

namespace kit {

class View;

// Draws a view tree with its drawn (presentation) values into a cairo image
// surface at a backing scale: background colour, drawRect, subviews in order,
// alpha as a group, transforms, clipping where asked, hidden views skipped,
// and views that a later sibling covers opaquely left out.
namespace Renderer {
void render(View& root, cairo_surface_t* surface, float scale, float offsetX = 0);
// Lets go of the offscreen layers that translucent views are drawn into
// (a band of the screen each), which are otherwise kept for the next frame
// as long as each frame uses them.
void releaseLayers();
// Bytes those layers hold now.
size_t layerBytes();
// Writes a PNG of the tree; false when the file cannot be written.
bool writePNG(View& root, const char* path, float scale, Size size = { 320, 480 });
}

}
