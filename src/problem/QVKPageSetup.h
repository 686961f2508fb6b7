#pragma once
// Connects the widgets of a problem's page to the problem model: the frame
// panels and separator bars the layout manager places, the labels that
// stand in for controls that cannot be made, and the "Preview Log" window.
// A host calls it once its application object exists; without it a problem
// plays without a page.

void InstallQVKFramePanels();
