#include "FlipsideViewController.h"

#include "BrelvinAppDelegate.h"
#include "GameSettings.h"
#include "HowToPlayViewController.h"
#include "MenuButton.h"
#include "Sound.h"
#include "kit/Animation.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Log.h"
#include "kit/Timer.h"
#include "kit/View.h"

#include <cmath>

namespace {

constexpr double fadeDuration = 0.5;
constexpr int soundButtonTag = 1;

const char* soundTitle(bool soundOn) { return soundOn ? "Turn sound off" : "Turn sound on"; }

}

void FlipsideViewController::showMenu()
{
    Sound().play("click");
    pauseGame();
}

void FlipsideViewController::pauseGame()
{
    if (!m_lightBox) {
        drawLightBox();
    } else {
        m_lightBox->setAlpha(0);
        // Cutting a fade-out short leaves the overlay hidden; without this the
        // fade below would aim for alpha 0 and the game would carry on
        // unseen with its clock stopped.
        m_lightboxHidden = true;
    }
    toggleLightbox();
    stopTimer(m_clock);
    m_paused = true;
    if (m_touchShield)
        m_touchShield->setHidden(false);
}

void FlipsideViewController::unpauseGame()
{
    Sound().play("click");
    toggleLightbox();
    m_paused = false;
    if (m_roundEndWaiting) {
        // The round change held back by the pause goes on: the next round
        // begins now, with its full time and its own clock, or the panel
        // comes in. What the round earned was kept when it ended.
        m_roundEndWaiting = false;
        goOnAfterRound(true);
    } else if (!m_roundOver) {
        // At once, not after the fade: the next tick comes a full second
        // after the player resumes. A round that is over keeps its clock
        // stopped; the next round starts its own.
        countDown();
    }
}

void FlipsideViewController::toggleLightbox()
{
    if (!m_lightBox)
        return;
    float target = m_lightboxHidden ? 1.0f : 0.0f;
    kit::View* overlay = m_lightBox.get();
    std::weak_ptr<kit::Object> weak = weakSelf();
    // The flag follows the state the fade reached, and only once it is over.
    kit::animate(
        fadeDuration, 0, {}, [overlay, target] { overlay->setAlpha(target); },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            auto& screen = static_cast<FlipsideViewController&>(*self);
            float alpha = screen.m_lightBox ? screen.m_lightBox->alpha() : 0.0f;
            screen.m_lightboxHidden = false;
            if (alpha <= 0 || std::isnan(alpha)) {
                screen.m_lightboxHidden = true;
                if (screen.m_touchShield)
                    screen.m_touchShield->setHidden(true);
            }
        });
}

void FlipsideViewController::drawLightBox()
{
    if (!m_interfaceView)
        return;
    kit::Rect frame = m_interfaceView->frame();
    // Clear, and it takes touches: during the fades, when neither the
    // overlay nor its buttons take any, they stop here.
    m_touchShield = kit::View::make<kit::View>(frame);
    m_touchShield->setBackgroundColor(kit::Color::clear());
    m_touchShield->setHidden(true);
    m_interfaceView->addSubview(m_touchShield);

    m_lightBox = kit::View::make<kit::View>(frame);
    m_lightBox->setAlpha(0);
    m_interfaceView->addSubview(m_lightBox);

    auto backdrop = kit::View::make<kit::View>(frame);
    backdrop->setBackgroundColor(kit::Color::black());
    backdrop->setAlpha(0.9f);
    m_lightBox->addSubview(std::move(backdrop));

    auto buttonImage = kit::Image::named("mainmenu_buttons.png");
    kit::Size size = buttonImage->size();
    if (buttonImage->isEmpty() || size.width <= 0 || size.height <= 0) {
        kit::Log::write("mainmenu_buttons.png is missing; the pause menu's buttons are drawn without it");
        size = MenuButton::designedSize;
    }
    auto logoImage = kit::Image::named("ingame_logo.png");
    kit::Size logoSize = logoImage->size();
    float cx = frame.width() / 2;

    auto logo
        = kit::View::make<kit::ImageView>(kit::Rect(cx - logoSize.width / 2, 80, logoSize.width, logoSize.height));
    logo->setImage(logoImage);
    m_lightBox->addSubview(std::move(logo));

    struct Entry {
        const char* title;
        float y;
        const char* action;
        bool sound;
    };
    const Entry entries[] = {
        { "Main menu", 150, "mainMenu", false },
        { "How to play", 195, "showHowTo", false },
        { nullptr, 240, "toggleSound", true },
        { "Highscores", 285, "openGameNetwork", false },
        { "Return to game", 350, "unpauseGame", false },
    };
    bool soundOn = settings()->soundOn();
    auto soundImage = kit::Image::named("soundbutton.png");
    for (const Entry& entry : entries) {
        bool isReturn = entry.action == std::string_view("unpauseGame");
        // "Return to game" keeps the designed size but is centred like the others.
        kit::Size own = isReturn ? MenuButton::designedSize : size;
        auto button = kit::View::make<kit::Button>(kit::Rect(cx - size.width / 2, entry.y, own.width, own.height));
        button->setTitleFont(kit::Font::boldSystemFont(13));
        button->setTitle(entry.sound ? soundTitle(soundOn) : entry.title);
        button->addAction(entry.action, actionNamed(entry.action));
        button->setBackgroundImage(entry.sound ? soundImage : buttonImage);
        if (entry.sound)
            button->setTag(soundButtonTag);
        m_lightBox->addSubview(std::move(button));
    }
}

void FlipsideViewController::mainMenu()
{
    Sound().play("click");
    completelyEndGame(false);
}

void FlipsideViewController::toggleSound()
{
    // Played first, so it is heard only when sound was on.
    Sound().play("click");
    if (m_mainDelegate)
        m_mainDelegate->toggleSound();
    if (!m_lightBox)
        return;
    if (auto* button = dynamic_cast<kit::Button*>(m_lightBox->viewWithTag(soundButtonTag)))
        button->setTitle(soundTitle(settings()->soundOn()));
}

void FlipsideViewController::openGameNetwork()
{
    Sound().play("click");
    if (m_mainDelegate)
        m_mainDelegate->openGameNetwork();
}

void FlipsideViewController::showHowTo() { HowToPlayViewController::presentOver(*this, this); }

void FlipsideViewController::howToPlayViewControllerDidFinish(HowToPlayViewController*)
{
    // Only the screen this one presented; with nothing presented the call
    // would dismiss the play screen itself.
    if (modalViewController())
        dismissModalViewController(true);
}
