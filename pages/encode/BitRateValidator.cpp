#include "pages/encode/BitRateValidator.h"

#include <QLocale>

#include <algorithm>

BitRateValidator::BitRateValidator(QObject* parent) : QIntValidator(parent)
{
    // The page reads the text back as plain decimal: no "1,024" in any language.
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    setLocale(plain);
    setBottom(1);
}

void BitRateValidator::fixup(QString& input) const
{
    bool ok = false;
    const long long typed = input.trimmed().toLongLong(&ok);
    if (ok)
        input = QString::number(std::clamp<long long>(typed, bottom(), top()));
}
