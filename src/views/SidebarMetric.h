#pragma once

#include <QWidget>

class QLabel;

// One fact about a recording in its sidebar: a symbol, a small title and the value below it.
class SidebarMetric final : public QWidget {
    Q_OBJECT

public:
    SidebarMetric(const QString &title, QWidget *parent = nullptr);

    void setValue(const QString &value, const QString &symbolName);

    QString title() const;
    // The whole value, also where it is shown shortened.
    const QString &value() const { return m_fullValue; }
    const QString &symbolName() const { return m_symbolName; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // A value of one long word (a file name) cannot wrap: it is shortened in the middle to the width instead.
    void fitValue();

    QLabel *m_symbol;
    QLabel *m_title;
    QLabel *m_value;
    QString m_symbolName;
    QString m_fullValue;
};
