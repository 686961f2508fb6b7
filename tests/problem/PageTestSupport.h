#pragma once
// The problem model and the widgets of its page in one test.

#include "platform/richtext/RVView.h"
#include "page/QVKFramePanel.h"
#include "problem/QVKLayoutManager.h"
#include "page/QVKLogWindow.h"
#include "problem/QVKObjectManager.h"
#include "page/QVKPageSetup.h"
#include "problem/QVKProblem.h"
#include "problem/QVKResources.h"
#include "problem/QVKStep.h"
#include "problem/QVKWindow.h"
#include "ProblemTestKinds.h"

#include <QWidget>

namespace pagetest {

// A problem document with the given objects, windows, layout and script.
inline QString Document(const QString &Objects, const QString &Windows, const QString &Layout,
                        const QString &Controller)
{
    return QStringLiteral("<qvk version=\"1.0\"><objects>") + Objects + QStringLiteral("</objects><windows>") + Windows
           + QStringLiteral("</windows>") + Layout + QStringLiteral("<controller>") + Controller
           + QStringLiteral("</controller></qvk>");
}

inline QString Rvxml(const QString &Items) { return QStringLiteral("<rvxml><document>") + Items + QStringLiteral("</document></rvxml>"); }

} // namespace pagetest
