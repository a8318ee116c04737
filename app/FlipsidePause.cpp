#include "FlipsideViewController.h"

#include "BrelvinAppDelegate.h"
#include "Sound.h"

// FIXME: the pause overlay is not built yet; the pause button does nothing.
void FlipsideViewController::showMenu() { }

void FlipsideViewController::mainMenu()
{
    Sound().play("click");
    completelyEndGame(false);
}

void FlipsideViewController::openGameNetwork()
{
    Sound().play("click");
    if (m_mainDelegate)
        m_mainDelegate->openGameNetwork();
}

void FlipsideViewController::howToPlayViewControllerDidFinish(HowToPlayViewController*)
{
    dismissModalViewController(true);
}
