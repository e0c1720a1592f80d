#ifndef CONSOLESCREENSHOT_H
#define CONSOLESCREENSHOT_H

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QElapsedTimer>

class QTimer;
class QWidget;

// Watches for the console window, optionally selects a tree item, waits until the page
// has loaded (the tree is enabled again), grabs the window to a PNG and closes it. With an
// edit day it first opens the record plan page's period editor for that day and grabs the
// editor instead. A tree item that is not there closes the console with no picture taken.
class ConsoleScreenshot : public QObject
{
    Q_OBJECT
public:
    // file: where the PNG is written whole (or not at all); empty keeps it in png() only.
    ConsoleScreenshot(const QString& file, const QString& selectItem, bool waitForLoad, int editDay = -1,
                      QObject* parent = nullptr);
    bool succeeded() const { return m_ok; }
    // The tree item to select was not found: nothing was grabbed or written.
    bool itemMissing() const { return m_itemMissing; }
    const QByteArray& png() const { return m_png; }
    // After the selected page has loaded, shows this channel (1 = the first) in its channel box.
    void setChannel(int channel) { m_channel = channel; }

private Q_SLOTS:
    void poll();

private:
    QWidget* findConsole() const;
    bool selectItem(QWidget* console);
    bool selectChannel(QWidget* console);
    bool openEditor(QWidget* console);
    QWidget* findEditor() const;
    void finish(QWidget* console);
    void close(QWidget* console, QWidget* editor);

    QString m_file;
    QString m_select;
    bool m_waitForLoad;
    int m_editDay;
    bool m_selected = false;
    int m_channel = 0;
    bool m_channelSelected = false;
    bool m_editorOpened = false;
    bool m_done = false;
    bool m_ok = false;
    bool m_itemMissing = false;
    QByteArray m_png;
    int m_stableTicks = 0;
    QTimer* m_timer;
    QElapsedTimer m_clock;
};

#endif
