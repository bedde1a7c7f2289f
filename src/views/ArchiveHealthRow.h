#pragma once

#include "ArchiveHealth.h"
#include "widgets/RoundedPanel.h"

class RecordingWorkspaceViewModel;

// One card of the archive health screen's record list: a saved transcript record, its health as three
// badges, what is wrong in plain words, and the repairs that fit its state.
class ArchiveHealthRow final : public RoundedPanel {
    Q_OBJECT

public:
    ArchiveHealthRow(RecordingWorkspaceViewModel &viewModel, ArchiveHealthItem item, QWidget *parent = nullptr);

    const ArchiveHealthItem &item() const { return m_item; }

    // "Media reachable", "2 reachable · 1 missing", ...: the media badge's title.
    static QString mediaTitle(const ArchiveHealthItem &item);
    // What is wrong, or what to expect; none when there is nothing to say.
    static std::optional<QString> explanation(const ArchiveHealthItem &item);

private:
    QWidget *makeHeading();
    QWidget *makeActions();
    QWidget *makeBadges();

    RecordingWorkspaceViewModel &m_viewModel;
    ArchiveHealthItem m_item;
};
