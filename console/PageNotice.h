// What the page area says when a page could not be loaded, with the button that loads it
// again, in the page's place.
#ifndef PAGENOTICE_H
#define PAGENOTICE_H

#include <QWidget>

class QLabel;
class QPushButton;

class PageNotice : public QWidget
{
    Q_OBJECT
public:
    PageNotice(const QString& action, QWidget* parent);

    void setMessage(const QString& text);
    QString message() const;
    QPushButton* actionButton() const { return m_action; }

Q_SIGNALS:
    void actionChosen();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text = nullptr;
    QPushButton* m_action = nullptr;
};

#endif
