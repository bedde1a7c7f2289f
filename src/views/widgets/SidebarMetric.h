#pragma once

#include <QWidget>

class ElidedLabel;
class QLabel;

// One fact about a recording in its sidebar: a symbol, a small title and the value below it.
class SidebarMetric final : public QWidget {
    Q_OBJECT

public:
    SidebarMetric(const QString &title, QWidget *parent = nullptr);

    // A value that warns (media gone from its folder) draws its symbol in the warning colour.
    void setValue(const QString &value, const QString &symbolName, bool warns = false);

    QString title() const;
    // The whole value, also where it is shown shortened.
    QString value() const;
    const QString &symbolName() const { return m_symbolName; }
    bool warns() const { return m_warns; }

private:
    QLabel *m_symbol;
    QLabel *m_title;
    ElidedLabel *m_value;
    QString m_symbolName;
    bool m_warns = false;
};
