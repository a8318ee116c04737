#pragma once

#include "Geometry.h"

#include <cairo.h>

namespace kit {

class View;

// Draws a view tree with its drawn (presentation) values into a cairo image
// surface at a backing scale: background colour, drawRect, subviews in order,
// alpha as a group, transforms, clipping where asked, hidden views skipped.
namespace Renderer {
void render(View& root, cairo_surface_t* surface, float scale, float offsetX = 0);
// Writes a PNG of the tree; false when the file cannot be written.
bool writePNG(View& root, const char* path, float scale, Size size = { 320, 480 });
}

}
