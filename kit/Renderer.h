#pragma once

#include "Geometry.h"

#include <cairo.h>
#include <cstddef>
#include <memory>

namespace kit {

class View;

// Draws a view tree with its drawn (presentation) values into a cairo image
// surface at a backing scale: background colour, drawRect, subviews in order,
// alpha as a group, transforms, clipping where asked, hidden views skipped,
// and views that a later sibling covers opaquely left out. A flattened view
// is shown as a picture of its bounds, kept while frames show it.
namespace Renderer {
void render(View& root, cairo_surface_t* surface, float scale, float offsetX = 0);
// Lets go of the offscreen layers that translucent views are drawn into
// (a band of the screen each) and of the flattened views' pictures, which
// are otherwise kept for the next frame as long as each frame uses them.
void releaseLayers();
// Bytes those layers hold now.
size_t layerBytes();
// Bytes the flattened views' pictures hold now.
size_t pictureBytes();
// Lets go of a flattened view's picture now rather than at the end of the
// next frame that does not show it.
void releasePicture(const View& view);
// Has the pictures that `view` will show decoded on threads of their own,
// so that its first frame does not wait for them (a screen that comes at the
// half-way point of a flip): once a frame is drawn in which no leaving
// view's picture keeps its own pictures decoded, or at the end of the first
// frame drawn at `by` (the run loop's time) or later, when the leaving
// views' pictures let theirs go first and stand still from then on (by
// default, at the end of the next frame). The same pass lays out the view's
// text.
void decodeAhead(const std::shared_ptr<View>& view, double by = 0);
// Writes a PNG of the tree; false when the file cannot be written.
bool writePNG(View& root, const char* path, float scale, Size size = { 320, 480 });
}

}
