// Measures how the console and its widgets come out on screen, in the language installed and
// at the screen's scale, for the layout and image tests.
#ifndef LOOKSPROBE_H
#define LOOKSPROBE_H

#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>

class QWidget;

class LooksProbe
{
public:
    struct Console {
        QString title;
        QMap<QString, int> treeWidth;       // by page class: the tree's width while that page shows
        QStringList clippedTree;            // "page: text" for a tree text cut off while that page shows
        QMap<QString, int> editorWidth;     // by object name: the TCP/IP page's address editors
        QStringList crampedEditors;         // editors where "255" does not fit a field with air
        int noticeLines = 0;                // lines the version page's notice takes
        QImage picture;                     // the console as --screenshot grabs it, first page shown
    };

    // A console at its smallest size with every page shown in turn. Nothing is delivered but
    // polish and layout, so the login the console starts never reports back.
    static Console console();

    // WIDGET painted as the screen shows it, at the screen's pixel ratio, on a transparent ground.
    static QImage render(QWidget* widget);
    // The largest difference of any colour channel between two images of one size (premultiplied);
    // -1 when the sizes differ.
    static int difference(const QImage& a, const QImage& b);

    // Runs test functions of this very test program again in a process of its own whose screen
    // has SCALE device pixels per pixel (QT_SCALE_FACTOR); its exit code, -1 when it did not
    // finish in time. OUTPUT receives what it printed.
    static int rerunAtScale(int scale, const QStringList& functions, QString* output);
    // True in such a rerun.
    static bool isRerun();

    // Polishes and lays out what was shown, and delivers nothing else.
    static void settle();
    // The text size of the host program, which the console's layout is drawn for.
    static void useHostFont();
};

#endif
