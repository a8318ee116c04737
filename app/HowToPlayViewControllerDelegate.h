#pragma once

class HowToPlayViewController;

// How the how-to-play screen tells its presenter that it is done.
class HowToPlayViewControllerDelegate {
public:
    virtual ~HowToPlayViewControllerDelegate() = default;
    virtual void howToPlayViewControllerDidFinish(HowToPlayViewController* controller) = 0;
};
