// The contents of one choice box computed without widgets: the items in box order and the item
// the box should show. The page only copies these into its combo box.
#ifndef CHOICELIST_H
#define CHOICELIST_H

#include <QString>
#include <QVector>

class ChoiceList
{
public:
    struct Item {
        QString text;
        int data = 0;
    };

    QVector<Item> items;
    int selected = -1;   // index of the item to show, -1 for "no selection made by the builder"

    int count() const { return items.size(); }
    bool isEmpty() const { return items.isEmpty(); }
    int dataAt(int index) const { return index >= 0 && index < items.size() ? items.at(index).data : 0; }
    QString textAt(int index) const { return index >= 0 && index < items.size() ? items.at(index).text : QString(); }
    void append(const QString& text, int data) { items.append(Item{text, data}); }

    // First item carrying data, -1 when none does.
    int indexOfData(int data) const
    {
        for (int i = 0; i < items.size(); ++i)
            if (items.at(i).data == data) return i;
        return -1;
    }
};

#endif
