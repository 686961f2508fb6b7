#pragma once
// Connects the widgets of a problem's page to the problem model, through the
// hooks the model owns: the frame panels and separator bars the layout
// manager places, the labels that stand in for controls that cannot be made,
// the popup message and hint windows, the popup step's and detour link's
// controls, and the "Preview Log" window. Without it a problem plays without
// a page. Widgets are made only when a page is shown, so it may be called
// before the application object exists.

// Everything the page installs (the host starts it through StartLedgerly).
void InstallQVKPage();

// The frame panels, error labels, popup windows and log window alone
// (in QVKFramePanel.cpp).
void InstallQVKFramePanels();
