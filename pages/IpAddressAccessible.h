#ifndef IPADDRESSACCESSIBLE_H
#define IPADDRESSACCESSIBLE_H

#include "widgets/ValueTextAccessible.h"

class CIPLineEdit;

// The address editor as one text for screen readers: its label, and the whole dotted address
// as its value, not the frame's own empty text.
class IpAddressAccessible : public ValueTextAccessible
{
public:
    explicit IpAddressAccessible(CIPLineEdit* edit);

    QString valueText() const override;
    QAccessible::State state() const override;
};

#endif
