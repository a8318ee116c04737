#pragma once

class FlipsideViewController;

// How the play screen tells its presenter that the player has left.
class FlipsideViewControllerDelegate {
public:
    virtual ~FlipsideViewControllerDelegate() = default;
    virtual void flipsideViewControllerDidFinish(FlipsideViewController* controller) = 0;
};
