#pragma once

#include <QString>
#include <QWidget>

// The standard stand-in for content that is not there: a large symbol, a title and a line that says why,
// centred in the space given.
class ContentUnavailableView final : public QWidget {
    Q_OBJECT

public:
    ContentUnavailableView(const QString &symbolName, const QString &title, const QString &description,
                           QWidget *parent = nullptr);
};
