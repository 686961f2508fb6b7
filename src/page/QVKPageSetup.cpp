#include "page/QVKPageSetup.h"

#include "page/QVKPopupStepWindows.h"

void InstallQVKPage()
{
    InstallQVKFramePanels();
    InstallPopupStepControls();
}
