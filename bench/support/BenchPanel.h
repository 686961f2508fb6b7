#pragma once
// The problem panel as the host program shows a problem: at its design
// size, shown, the file loaded.

#include "shell/QVKProblemPanel.h"

#include <QString>

#include <memory>

inline std::unique_ptr<TQVKProblemPanel> LoadPanel(const QString &File)
{
    auto panel = std::make_unique<TQVKProblemPanel>();
    panel->Form()->resize(882, 522);
    panel->Form()->show();
    panel->LoadFile(File, false, false);
    return panel;
}
