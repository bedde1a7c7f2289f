#pragma once

#include "views/widgets/RoundedPanel.h"

class QLabel;

// One tile of the archive health screen: a title, a figure and a line that says what the figure counts.
// Summary tiles carry a symbol beside their title and count records; storage tiles show a measured size.
class ArchiveMetricTile final : public RoundedPanel {
    Q_OBJECT

public:
    enum class Kind { summary, storage };

    // A storage tile takes no symbol.
    ArchiveMetricTile(Kind kind, const QString &title, const QString &systemImage, QWidget *parent = nullptr);

    void setValue(const QString &value);
    void setDetail(const QString &detail);

    QString title() const;
    QString value() const;
    QString detail() const;

private:
    void updateAccessibleName();

    QLabel *m_title;
    QLabel *m_value;
    QLabel *m_detail;
};
