#pragma once
// A course folder of the test's own, served on loopback by the course
// server, for tests that play pages through the host program's container.

#include "ControlFixture.h"
#include "support/CourseServer.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class ServedCourseFixture : public ControlFixture
{
protected:
    void TearDown() override
    {
        ControlFixture::TearDown();
        Server.reset();
    }
    // Writes Text to the file Name in the course folder.
    void Write(const QString &Name, const QByteArray &Text)
    {
        QFile f(Root.filePath(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
    }
    // The parameters of a page on the list file List.
    QList<QPair<QString, QString>> PageOn(const QString &List) const
    {
        return {{QStringLiteral("GetNavigationListURL"), Server->Url(QStringLiteral("/") + List)},
                {QStringLiteral("GetExerciseURL"), Server->Url(QStringLiteral("/item?list=") + List)},
                {QStringLiteral("GetResultsURL"), Server->Url(QStringLiteral("/results?list=") + List)}};
    }

    QTemporaryDir Root;
    std::unique_ptr<TCourseServer> Server;
};
