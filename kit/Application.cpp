#include "Application.h"

#include "Image.h"
#include "InterfaceLoader.h"
#include "Log.h"
#include "OutletTable.h"
#include "Platform.h"
#include "Renderer.h"
#include "SystemSound.h"
#include "Window.h"

#include <csignal>

namespace kit {

bool MainInterfaceOwner::setOutlet(std::string_view name, const std::shared_ptr<Object>& value)
{
    static constexpr NamedOutlet<MainInterfaceOwner> outlets[] = {
        outlet<&MainInterfaceOwner::m_delegate>("delegate"),
    };
    return connectOutlet(outlets, *this, name, value).value_or(false);
}

Application& Application::shared()
{
    static Application application;
    return application;
}

Application::Application()
{
    // A write past the file-size limit (ulimit -f) fails with EFBIG, which
    // the saves handle, rather than ending the game with SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);
    RunLoop::main().setClient(this);
}

Application::~Application()
{
    if (RunLoop::main().client() == this)
        RunLoop::main().setClient(nullptr);
}

void Application::handleEvent(const Event& event)
{
    switch (event.type) {
    case Event::Type::TouchBegan:
        // A release usually brings an effect; the sound device gets ready
        // in the meantime.
        if (!m_delegate || m_delegate->soundEffectsOn())
            SystemSound::prepare();
        if (m_keyWindow)
            m_keyWindow->dispatchTouch(event);
        break;
    case Event::Type::TouchMoved:
    case Event::Type::TouchEnded:
    case Event::Type::TouchCancelled:
        if (m_keyWindow)
            m_keyWindow->dispatchTouch(event);
        break;
    case Event::Type::Scroll:
        if (m_keyWindow)
            m_keyWindow->dispatchScroll(event.point, event.delta);
        break;
    case Event::Type::FocusLost:
        focusLost();
        break;
    case Event::Type::FocusGained:
        focusGained();
        break;
    case Event::Type::Hidden:
        hide();
        break;
    case Event::Type::Shown:
        show();
        break;
    case Event::Type::Quit:
        terminate();
        break;
    case Event::Type::Redraw:
        break;
    }
}

void Application::drawFrame(cairo_surface_t* surface, float scale, float offsetX)
{
    if (m_keyWindow)
        Renderer::render(*m_keyWindow, surface, scale, offsetX);
}

void Application::frameShown(bool stillAnimating)
{
    // Pictures that left the screen with this frame give their pixels up,
    // and with no animation running the screen is about to stand still: the
    // layers of translucent views can go until the next frame needs them.
    Image::frameShown();
    if (!stillAnimating)
        Renderer::releaseLayers();
}

void Application::keepAlive(std::shared_ptr<Object> object)
{
    if (object)
        m_topLevelObjects.push_back(std::move(object));
}

bool Application::launch(Platform& platform, const std::string& mainInterface)
{
    RunLoop::main().setPlatform(&platform);
    m_active = false;
    m_background = false;
    m_terminated = false;

    auto owner = std::make_shared<MainInterfaceOwner>();
    auto result = InterfaceLoader::load(mainInterface, owner.get());
    if (!result.ok)
        return false;
    for (auto& object : result.topLevel)
        keepAlive(object);
    std::shared_ptr<ApplicationDelegate> delegate = owner->delegate();
    if (!delegate) {
        // Without an explicit outlet, the first delegate-like object is it.
        for (auto& object : result.topLevel) {
            if ((delegate = std::dynamic_pointer_cast<ApplicationDelegate>(object)))
                break;
        }
    }
    if (!delegate) {
        Log::write("The interface description " + mainInterface + " creates no application delegate");
        return false;
    }
    m_delegate = delegate;
    if (!delegate->applicationDidFinishLaunching())
        Log::write("The application delegate reported a failed launch");
    m_active = true;
    delegate->applicationDidBecomeActive();
    return true;
}

int Application::run(int, char**, Platform& platform)
{
    if (!launch(platform))
        return 1;
    return RunLoop::main().run();
}

void Application::focusLost()
{
    if (!m_active || m_terminated)
        return;
    m_active = false;
    if (auto delegate = m_delegate)
        delegate->applicationWillResignActive();
}

void Application::focusGained()
{
    // A hidden program becomes active only through show().
    if (m_active || m_background || m_terminated)
        return;
    m_active = true;
    if (auto delegate = m_delegate)
        delegate->applicationDidBecomeActive();
}

void Application::hide()
{
    if (m_background || m_terminated)
        return;
    focusLost();
    m_background = true;
    if (auto delegate = m_delegate)
        delegate->applicationDidEnterBackground();
}

void Application::show()
{
    if (!m_background || m_terminated)
        return;
    m_background = false;
    if (auto delegate = m_delegate)
        delegate->applicationWillEnterForeground();
    focusGained();
}

void Application::terminate()
{
    if (m_terminated) {
        RunLoop::main().quit();
        return;
    }
    // What the phone does when the player leaves and the system ends the
    // program later: the background callback saves the game.
    hide();
    m_terminated = true;
    if (auto delegate = m_delegate)
        delegate->applicationWillTerminate();
    RunLoop::main().quit();
}

void Application::reset()
{
    // Destroying the objects may reach back here; take them out first.
    auto delegate = std::move(m_delegate);
    auto objects = std::move(m_topLevelObjects);
    m_delegate = nullptr;
    m_topLevelObjects.clear();
    m_keyWindow = nullptr;
    m_active = false;
    m_background = false;
    m_terminated = false;
    objects.clear();
    delegate.reset();
}

int applicationMain(int argc, char** argv, Platform& platform)
{
    return Application::shared().run(argc, argv, platform);
}

}
