// One full frame of a busy play screen: the 320 x 480-point screen at 2x
// into a 640 x 960 surface, and handing it to a window surface.
#include "app/GraphView.h"
#include "backend/headless/HeadlessPlatform.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Renderer.h"
#include "kit/RunLoop.h"
#include "kit/View.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <functional>
#include <memory>
#include <string>

namespace {

using kit::Rect;

// The play screen at its busiest: background, a 5 x 5 grid of image buttons
// with titles, four labels, the dial with its wedge under the centre disc
// and glossy overlay, and the half-transparent pause overlay with buttons.
struct BusyScene {
    backend::HeadlessPlatform platform { 2 };
    std::shared_ptr<kit::View> root;
    GraphView* dial { nullptr };
    kit::Label* timeLabel { nullptr };

    BusyScene()
    {
        kit::RunLoop::main().setPlatform(&platform);
        root = std::make_shared<kit::View>(Rect(0, 0, 320, 480));
        root->setBackgroundColor(kit::Color::hex(0x1D2733));
        root->addSubview(std::make_shared<kit::ImageView>(kit::Image::named("flipside_background.png")));

        auto grid = std::make_shared<kit::View>(Rect(10, 120, 300, 300));
        const char* images[] = { "button.png", "buttonPressed.png", "buttonMathPower.png", "dead.png" };
        for (int k = 0; k < 25; ++k) {
            auto cell = std::make_shared<kit::Button>(Rect((k % 5) * 60, (k / 5) * 60, 58, 58));
            cell->setBackgroundImage(kit::Image::named(images[k % 4]));
            cell->setBackgroundImage(kit::Image::named("buttonPressed.png"), kit::Button::State::Highlighted);
            cell->setTitle(std::to_string(3 + k * 7 % 40));
            cell->setTitleFont(kit::Font::systemFont(20));
            cell->setTag(100 + k);
            grid->addSubview(cell);
        }
        root->addSubview(grid);

        const char* texts[] = { "Score: 12840", "Round 7/12", "0:42", "x12" };
        for (int i = 0; i < 4; ++i) {
            auto label = std::make_shared<kit::Label>(Rect(10 + (i % 2) * 150, 10 + (i / 2) * 30, 140, 26));
            label->setText(texts[i]);
            label->setTextColor(kit::Color::white());
            label->setFont(kit::Font::named("Helvetica-Bold", 18));
            label->setAdjustsFontSizeToFitWidth(true);
            auto* added = root->addSubview(label);
            if (i == 2)
                timeLabel = added;
        }

        auto ring = std::make_shared<kit::ImageView>(kit::Image::named("timer_background.png"));
        ring->setFrame(Rect(250, 60, 60, 60));
        root->addSubview(ring);
        auto wedge = std::make_shared<GraphView>(Rect(253, 63, 54, 54));
        wedge->setFinish(250);
        dial = root->addSubview(wedge);
        auto centre = std::make_shared<kit::ImageView>(kit::Image::named("timer-center.png"));
        centre->setFrame(Rect(270, 80, 20, 20));
        root->addSubview(centre);
        auto gloss = std::make_shared<kit::ImageView>(kit::Image::named("timerOverlay.png"));
        gloss->setFrame(Rect(250, 60, 60, 60));
        root->addSubview(gloss);

        auto overlay = std::make_shared<kit::View>(Rect(0, 0, 320, 480));
        overlay->setBackgroundColor(kit::Color::black());
        overlay->setAlpha(0.7f);
        const char* titles[] = { "Main menu", "How to play", "Turn sound off", "Highscores", "Return to game" };
        for (int i = 0; i < 5; ++i) {
            auto button = std::make_shared<kit::Button>(Rect(66, 120 + i * 50, 187, 40));
            button->setBackgroundImage(kit::Image::named("mainmenu_buttons.png"));
            button->setTitle(titles[i]);
            button->setTitleFont(kit::Font::boldSystemFont(13));
            overlay->addSubview(button);
        }
        root->addSubview(overlay);
        root->syncPresentationToModel();
        syncTree(*root);
    }

    ~BusyScene()
    {
        root.reset();
        kit::Image::clearCache();
        kit::RunLoop::main().setPlatform(nullptr);
    }

    static void syncTree(kit::View& view)
    {
        view.syncPresentationToModel();
        for (auto& child : view.subviews())
            syncTree(*child);
    }
};

cairo_surface_t* frameSurface() { return cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 960); }

// Draws `root` into a window-sized frame at each iteration, after `change`
// (given the iteration's number, from 1) when there is one.
void drawFrames(benchmark::State& state, kit::View& root, const std::function<void(int)>& change = {})
{
    cairo_surface_t* surface = frameSurface();
    int tick = 0;
    for (auto _ : state) {
        if (change)
            change(++tick);
        kit::Renderer::render(root, surface, 2);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_surface_destroy(surface);
}

void BM_BusyFrame(benchmark::State& state)
{
    BusyScene scene;
    drawFrames(state, *scene.root);
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMillisecond);

// The clock ticks: the wedge and the time label change every frame, so the
// label is laid out again.
void BM_BusyFrameWhileTheClockRuns(benchmark::State& state)
{
    BusyScene scene;
    drawFrames(state, *scene.root, [&](int tick) {
        scene.dial->setFinish(tick % 360);
        scene.timeLabel->setText("0:" + std::to_string(10 + tick % 50));
    });
}
BENCHMARK(BM_BusyFrameWhileTheClockRuns)->Unit(benchmark::kMillisecond);

// The busy screen in the middle of a flip: folded to a third of its width
// and shaded, and seen as one picture of its bounds, as a flipping screen is.
struct FlipScene {
    BusyScene scene;
    std::shared_ptr<kit::View> window = std::make_shared<kit::View>(Rect(0, 0, 320, 480));

    FlipScene()
    {
        window->setBackgroundColor(kit::Color::black());
        window->addSubview(scene.root);
        scene.root->setFlattening(kit::View::Flattening::On);
        scene.root->setTransform(kit::AffineTransform::identity().scaledBy(0.33f, 1));
        scene.root->setAlpha(0.7f);
        BusyScene::syncTree(*window);
    }
    ~FlipScene() { kit::Renderer::releaseLayers(); }
};

// A steady frame of a flip: the screen's picture, drawn in an earlier
// frame, folded and shaded.
void BM_FlipFrame(benchmark::State& state)
{
    FlipScene flip;
    drawFrames(state, *flip.window);
}
BENCHMARK(BM_FlipFrame)->Unit(benchmark::kMillisecond);

// A flip's first frame, or one after something inside the screen changed
// (the time label): the picture is drawn again, then folded.
void BM_FlipFirstFrame(benchmark::State& state)
{
    FlipScene flip;
    drawFrames(
        state, *flip.window, [&](int tick) { flip.scene.timeLabel->setText("0:" + std::to_string(10 + tick % 50)); });
}
BENCHMARK(BM_FlipFirstFrame)->Unit(benchmark::kMillisecond);

// The same frame drawn view by view, as it was before a flipping screen
// was one picture: every picture squashed with the good filter.
void BM_FlipFrameViewByView(benchmark::State& state)
{
    FlipScene flip;
    flip.scene.root->setFlattening(kit::View::Flattening::Off);
    drawFrames(state, *flip.window);
}
BENCHMARK(BM_FlipFrameViewByView)->Unit(benchmark::kMillisecond);

// What the window does with a frame when it is not shown at full size: the
// 640 x 960 backing store scaled into a smaller window surface.
void copyScaled(cairo_surface_t* from, cairo_surface_t* to)
{
    cairo_t* cr = cairo_create(to);
    double sx = cairo_image_surface_get_width(to) / 640.0, sy = cairo_image_surface_get_height(to) / 960.0;
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, from, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
}

void BM_BusyFrameIntoWindow(benchmark::State& state)
{
    BusyScene scene;
    cairo_surface_t* store = frameSurface();
    int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    for (auto _ : state) {
        kit::Renderer::render(*scene.root, store, 2);
        cairo_surface_flush(store);
        copyScaled(store, window);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(window));
    }
    cairo_surface_destroy(window);
    cairo_surface_destroy(store);
}
// Full size (a plain copy), and the window on a 1366 x 768 and a 1024 x 600 display.
BENCHMARK(BM_BusyFrameIntoWindow)
    ->Args({ 640, 960 })
    ->Args({ 480, 720 })
    ->Args({ 368, 552 })
    ->Unit(benchmark::kMillisecond);

// The copy alone, for comparison.
void BM_CopyFullSizeFrame(benchmark::State& state)
{
    cairo_surface_t* store = frameSurface();
    cairo_surface_t* window = frameSurface();
    for (auto _ : state) {
        copyScaled(store, window);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(window));
    }
    cairo_surface_destroy(window);
    cairo_surface_destroy(store);
}
BENCHMARK(BM_CopyFullSizeFrame)->Unit(benchmark::kMillisecond);

}
