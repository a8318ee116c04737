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

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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

kit::Window* Harness::window() const { return kit::RunLoop::main().keyWindow(); }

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
