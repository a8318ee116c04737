#pragma once

// Registers the game's classes with the interface-description loader, so the
// main window's description can create the application delegate and the menu.
// Call once before the application launches (tests call it too).
void registerAppClasses();
