#ifndef TOOLINFO_H
#define TOOLINFO_H

#include <QString>

// One entry of the navigation menu as read from the menu description.
struct ToolInfo
{
    int parentID = 0;
    int ID = 0;
    QString text;
    QString tooltip;
    QString toolicon; // empty when the entry names no icon

    bool operator==(const ToolInfo& other) const
    {
        return parentID == other.parentID && ID == other.ID && text == other.text
            && tooltip == other.tooltip && toolicon == other.toolicon;
    }
    bool operator!=(const ToolInfo& other) const { return !(*this == other); }
};

#endif
