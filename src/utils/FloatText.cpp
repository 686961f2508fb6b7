#include "utils/FloatText.h"

#include "utils/Exceptions.h"

QString FloatToStr(double Value)
{
    return QString::number(Value, 'g', 15);
}

bool TryStrToFloat(const QString &Text, double &Value)
{
    bool ok = false;
    const double v = Text.trimmed().toDouble(&ok);
    if (ok)
        Value = v;
    return ok;
}

double StrToFloat(const QString &Text)
{
    double v = 0;
    if (!TryStrToFloat(Text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(Text));
    return v;
}
