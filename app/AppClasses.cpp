#include "AppClasses.h"

#include "BrelvinAppDelegate.h"
#include "FlipsideViewController.h"
#include "HowToPlayViewController.h"
#include "MainViewController.h"
#include "kit/InterfaceLoader.h"

void registerAppClasses()
{
    using kit::InterfaceLoader;
    InterfaceLoader::registerClass("BrelvinAppDelegate", [] { return std::make_shared<BrelvinAppDelegate>(); });
    InterfaceLoader::registerClass("MainViewController", [] { return std::make_shared<MainViewController>(); });
    InterfaceLoader::registerClass(
        "HowToPlayViewController", [] { return std::make_shared<HowToPlayViewController>("HowToPlayView"); });
    InterfaceLoader::registerClass(
        "FlipsideViewController", [] { return std::make_shared<FlipsideViewController>("FlipsideView"); });
}
