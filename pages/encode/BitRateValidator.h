// The custom bit-rate edits' validator: decimal digits only, no sign and no group separators,
// within the stream's range. A number outside the range that can still be typed on the way to
// one inside it is let through, and brought into the range when the edit is left.
#ifndef BITRATEVALIDATOR_H
#define BITRATEVALIDATOR_H

#include <QIntValidator>

class BitRateValidator : public QIntValidator
{
    Q_OBJECT
public:
    explicit BitRateValidator(QObject* parent);

    void fixup(QString& input) const override;
};

#endif
