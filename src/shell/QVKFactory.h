#pragma once
// The style sheet every problem's rich text is shown with: nine named text
// styles and three paragraph styles in a fixed order, because the problem
// text refers to them by name and number. The font follows the program's
// subject (accounting: Arial 10; every other subject Times New Roman 11).
//
// One factory exists for the program (QVKFactory()); the style sheets it
// makes belong to the caller.

#include "platform/richtext/RVStyle.h"

#include <QString>

#include <memory>

class TQVKFactory
{
public:
    // Subject: 0 math, 1 economics, 2 finance, 3 accounting.
    explicit TQVKFactory(int ASubject);
    virtual ~TQVKFactory() = default;

    int Subject = 3;
    QString FontName;
    int FontSize = 10;

    // A new style sheet holding exactly the standard styles, in order.
    virtual std::unique_ptr<TRVStyle> CreateStyleSheet() const;
};

// The program's factory, made with the program's subject on first use.
TQVKFactory &QVKFactory();
