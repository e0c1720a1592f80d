// A document read from standard input, handed to the --hosts workers as a file that exists in
// memory only: no name in any directory, so nothing is left behind however the tool ends
// (Ctrl-C, SIGTERM, SIGKILL); the kernel frees it with the last process holding it. The
// workers inherit the descriptor and open it by its /dev/fd path; it is sealed read-only.
#ifndef SHAREDDOCUMENT_H
#define SHAREDDOCUMENT_H

#include <QByteArray>
#include <QString>

class SharedDocument
{
public:
    SharedDocument() = default;
    ~SharedDocument();
    SharedDocument(const SharedDocument&) = delete;
    SharedDocument& operator=(const SharedDocument&) = delete;

    // Holds text; false, with the reason, when it cannot.
    bool hold(const QByteArray& text, QString* error);
    // The path a child process of this one opens it by.
    QString path() const;

private:
    int m_fd = -1;
};

#endif
