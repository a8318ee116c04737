#include "Harness.h"

#include "kit/Application.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/Log.h"
#include "kit/Paths.h"
#include "kit/Random.h"
#include "kit/Renderer.h"
#include "kit/RunLoop.h"
#include "kit/Window.h"

#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace backend {

namespace {
bool visibleInTree(const kit::View* view)
{
    for (; view; view = view->superview()) {
        if (view->isHidden() || view->alpha() < 0.01f)
            return false;
    }
    return true;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

bool usable(const Surface& surface) { return surface && cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS; }

// One pixel as 0xAARRGGBB; a picture without alpha is opaque.
uint32_t pixelAt(cairo_surface_t* surface, int x, int y)
{
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
    return cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32 ? pixel : (pixel | 0xff000000u);
}

int channelDifference(uint32_t a, uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int d = std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
        largest = std::max(largest, d);
    }
    return largest;
}

// A pale copy of a pixel, for the parts of a difference image that agree.
uint32_t faded(uint32_t pixel)
{
    uint32_t result = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8)
        result |= (0xc0u + (((pixel >> shift) & 0xff) >> 2)) << shift;
    return result;
}

bool writeAtomically(cairo_surface_t* surface, const std::string& path)
{
    // Tests of several processes may write the same picture at once.
    std::string temporary = path + "." + std::to_string(::getpid()) + ".part";
    if (cairo_surface_write_to_png(surface, temporary.c_str()) != CAIRO_STATUS_SUCCESS)
        return false;
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

kit::Button* findButton(kit::View& view, const std::string& title)
{
    if (view.isHidden() || view.alpha() < 0.01f)
        return nullptr;
    // Later subviews are in front, and a subview is in front of its parent.
    const auto& children = view.subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (auto* found = findButton(**it, title))
            return found;
    }
    auto* button = dynamic_cast<kit::Button*>(&view);
    if (button && button->currentTitle() == title)
        return button;
    return nullptr;
}
}

Harness::Harness()
    : Harness(Options {})
{
}

Harness::Harness(Options options)
    : m_options(std::move(options))
    , m_platform(m_options.scale)
{
    if (m_options.documentsDirectory.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillix-test-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) {
            m_temporaryRoot = made;
            m_documents = m_temporaryRoot + "/Quillix";
        } else {
            m_documents = (std::filesystem::temp_directory_path() / "quillix-test-documents").string();
        }
    } else {
        m_documents = m_options.documentsDirectory;
    }
    kit::Paths::setDocumentsDirectory(m_documents);
    if (!m_options.resourceDirectory.empty())
        kit::Paths::setResourceDirectory(m_options.resourceDirectory);
    kit::Log::setSink([this](const std::string& line) {
        m_log.push_back(line);
        if (std::getenv("QUILLIX_TEST_LOG"))
            std::fprintf(stderr, "[log] %s\n", line.c_str());
    });
    kit::Random::clearScript();
    kit::Random::seed(m_options.seed);
    kit::Image::clearCache();
    auto& loop = kit::RunLoop::main();
    loop.reset();
    loop.setPlatform(&m_platform);
    // The application is the loop's client: lifecycle events reach it even
    // before a launch, and no key window is left from before.
    kit::Application::shared().reset();
}

Harness::~Harness()
{
    kit::Application::shared().reset();
    auto& loop = kit::RunLoop::main();
    loop.reset();
    loop.setPlatform(nullptr);
    kit::Image::clearCache();
    kit::Random::clearScript();
    kit::Paths::setDocumentsDirectory("");
    kit::Paths::setResourceDirectory("");
    kit::Log::setSink({});
    if (!m_temporaryRoot.empty()) {
        std::error_code error;
        std::filesystem::remove_all(m_temporaryRoot, error);
    }
}

bool Harness::launch(const std::string& mainInterface)
{
    bool ok = kit::Application::shared().launch(m_platform, mainInterface);
    settle();
    return ok;
}

kit::Window* Harness::window() const { return kit::Application::shared().keyWindow(); }

void Harness::dispatch(const kit::Event& event)
{
    kit::RunLoop::main().dispatchEvent(event);
    settle();
}

void Harness::press(kit::Point p) { dispatch(kit::Event::make(kit::Event::Type::TouchBegan, p)); }

void Harness::move(kit::Point p) { dispatch(kit::Event::make(kit::Event::Type::TouchMoved, p)); }

void Harness::release(kit::Point p) { dispatch(kit::Event::make(kit::Event::Type::TouchEnded, p)); }

void Harness::tap(kit::Point p)
{
    press(p);
    release(p);
}

bool Harness::tap(kit::View* view)
{
    kit::Window* key = window();
    if (!view || !key || !visibleInTree(view) || (view != key && !view->isDescendantOf(key)))
        return false;
    kit::Rect visible = view->frameInWindow().intersection(key->bounds());
    if (visible.isEmpty())
        return false;
    tap({ visible.midX(), visible.midY() });
    return true;
}

void Harness::scroll(kit::Point p, float delta) { dispatch(kit::Event::make(kit::Event::Type::Scroll, p, delta)); }

void Harness::advance(double seconds)
{
    double target = now() + (seconds > 0 ? seconds : 0);
    kit::RunLoop::main().advanceTo(target, [this](double t) { m_platform.virtualClock().setNow(t); });
}

void Harness::settle() { advance(0); }

double Harness::now() const { return m_platform.clock().now(); }

void Harness::loseFocus() { dispatch(kit::Event::make(kit::Event::Type::FocusLost)); }

void Harness::gainFocus() { dispatch(kit::Event::make(kit::Event::Type::FocusGained)); }

void Harness::minimise()
{
    m_platform.setSuspended(true);
    dispatch(kit::Event::make(kit::Event::Type::Hidden));
}

void Harness::restore()
{
    m_platform.setSuspended(false);
    dispatch(kit::Event::make(kit::Event::Type::Shown));
}

void Harness::close() { dispatch(kit::Event::make(kit::Event::Type::Quit)); }

std::string Harness::snapshotDirectory()
{
    if (const char* dir = std::getenv("QUILLIX_SNAPSHOT_DIR"); dir && *dir)
        return dir;
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "snapshots";
    return (exe.parent_path().parent_path() / "snapshots").string();
}

std::string Harness::snapshot(const std::string& name)
{
    kit::Window* key = window();
    std::string dir = snapshotDirectory();
    if (!key || !kit::Paths::ensureDirectory(dir)) {
        kit::Log::write("Snapshot " + name + ": nothing to draw or no folder " + dir);
        return {};
    }
    std::string path = dir + "/" + name + ".png";
    kit::Size size = m_platform.screenSize();
    if (!kit::Renderer::writePNG(*key, path.c_str(), m_platform.scale(), size))
        return {};
    return path;
}

namespace {
// The key window at the platform's scale, or a region of it in points.
Surface drawWindow(kit::Window* key, const HeadlessPlatform& platform, std::optional<kit::Rect> region)
{
    if (!key)
        return nullptr;
    float scale = platform.scale();
    kit::Size size = platform.screenSize();
    int width = static_cast<int>(std::lround(size.width * scale));
    int height = static_cast<int>(std::lround(size.height * scale));
    Surface whole(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (!usable(whole))
        return nullptr;
    kit::Renderer::render(*key, whole.get(), scale);
    if (!region)
        return whole;
    int x = static_cast<int>(std::lround(region->x() * scale));
    int y = static_cast<int>(std::lround(region->y() * scale));
    int w = static_cast<int>(std::lround(region->width() * scale));
    int h = static_cast<int>(std::lround(region->height() * scale));
    if (w <= 0 || h <= 0)
        return nullptr;
    Surface part(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (!usable(part))
        return nullptr;
    cairo_t* cr = cairo_create(part.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, whole.get(), -x, -y);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(part.get());
    return part;
}
}

Harness::PictureComparison Harness::compareWithReference(
    const std::string& name, const std::string& referencePath, int tolerance, std::optional<kit::Rect> region)
{
    PictureComparison result;
    Surface actual = drawWindow(window(), m_platform, region);
    if (!actual) {
        result.message = name + ": there is no window to draw";
        return result;
    }
    std::string dir = snapshotDirectory();
    std::string actualPath = dir + "/" + name + ".png";
    std::string differencePath = dir + "/" + name + ".diff.png";
    std::error_code error;
    std::filesystem::remove(differencePath, error);
    bool written = kit::Paths::ensureDirectory(dir) && writeAtomically(actual.get(), actualPath);
    std::string where = written ? "; the picture is " + actualPath : "; the picture could not be written to " + dir;

    Surface reference(cairo_image_surface_create_from_png(referencePath.c_str()));
    if (!usable(reference)) {
        result.message = name + ": no reference picture " + referencePath + where;
        return result;
    }
    int width = cairo_image_surface_get_width(actual.get());
    int height = cairo_image_surface_get_height(actual.get());
    int referenceWidth = cairo_image_surface_get_width(reference.get());
    int referenceHeight = cairo_image_surface_get_height(reference.get());
    if (width != referenceWidth || height != referenceHeight) {
        result.message = name + ": the picture is " + std::to_string(width) + " x " + std::to_string(height)
            + " pixels, the reference " + std::to_string(referenceWidth) + " x " + std::to_string(referenceHeight)
            + where;
        return result;
    }

    Surface difference(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (!usable(difference)) {
        result.message = name + ": out of memory for the comparison";
        return result;
    }
    cairo_surface_flush(reference.get());
    cairo_surface_flush(difference.get());
    unsigned char* differenceData = cairo_image_surface_get_data(difference.get());
    int differenceStride = cairo_image_surface_get_stride(difference.get());
    long differing = 0;
    int largest = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(differenceData + y * differenceStride);
        for (int x = 0; x < width; ++x) {
            uint32_t expected = pixelAt(reference.get(), x, y);
            int d = channelDifference(pixelAt(actual.get(), x, y), expected);
            if (d > tolerance) {
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
                largest = std::max(largest, d);
                out[x] = 0xffff0000u;
            } else {
                out[x] = faded(expected);
            }
        }
    }
    cairo_surface_mark_dirty(difference.get());
    if (differing == 0) {
        result.matches = true;
        return result;
    }
    bool differenceWritten = written && writeAtomically(difference.get(), differencePath);
    result.message = name + ": " + std::to_string(differing) + " of " + std::to_string(long(width) * height)
        + " pixels differ from " + referencePath + " by more than " + std::to_string(tolerance) + " (at most "
        + std::to_string(largest) + "; the first at pixel " + std::to_string(firstX) + ", " + std::to_string(firstY)
        + ")" + where + (differenceWritten ? ", the differences in red " + differencePath : "");
    return result;
}

bool Harness::writeReference(const std::string& referencePath, std::optional<kit::Rect> region)
{
    Surface picture = drawWindow(window(), m_platform, region);
    if (!picture)
        return false;
    auto folder = std::filesystem::path(referencePath).parent_path();
    std::error_code error;
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    return writeAtomically(picture.get(), referencePath);
}

std::vector<std::string> Harness::soundNames() const
{
    std::vector<std::string> names;
    for (const auto& sound : m_platform.sounds())
        names.push_back(sound.name);
    return names;
}

bool Harness::logContains(const std::string& text) const
{
    for (const auto& line : m_log) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

kit::Button* Harness::buttonTitled(const std::string& title) const
{
    kit::Window* key = window();
    return key ? findButton(*key, title) : nullptr;
}

}
