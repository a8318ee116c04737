// Text on a screen that folds away in a flip: its labels are drawn at a new
// squash at every frame. The counter is what the heap keeps per flip once the
// first has been drawn (cairo would keep a font and its glyphs for every
// squash it was asked for).
#include "kit/GraphicsContext.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <malloc.h>

namespace {

size_t heapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A flip's frames come at other moments each time: other squashes.
void flip(cairo_t* cr, int frames, double phase)
{
    kit::GraphicsContext::TextStyle style;
    style.font = kit::Font::boldSystemFont(15);
    style.color = kit::Color::white();
    style.alignment = kit::TextAlignment::Center;
    for (int frame = 0; frame < frames; ++frame) {
        double fold = 1 - (frame + phase) / frames;
        cairo_save(cr);
        cairo_translate(cr, 320 * (1 - fold), 0);
        cairo_scale(cr, 2 * fold, 2);
        kit::GraphicsContext context(cr);
        for (const char* title : { "New game", "How to play", "Highscores" })
            context.drawText(title, kit::Rect(67, 282, 187, 40), style);
        cairo_restore(cr);
    }
}

void BM_TextThroughAFlip(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    cairo_t* cr = cairo_create(surface);
    const int frames = 22; // 0.375 s at 60 Hz
    flip(cr, frames, 0.5);
    size_t before = heapInUse();
    int flips = 0;
    for (auto _ : state)
        flip(cr, frames, 0.05 + 0.9 * (++flips % 97) / 97.0);
    double kept = static_cast<double>(heapInUse()) - static_cast<double>(before);
    state.counters["heap_kib_kept_per_flip"] = kept / 1024 / static_cast<double>(state.iterations());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_TextThroughAFlip)->Unit(benchmark::kMillisecond)->Iterations(20);

}
