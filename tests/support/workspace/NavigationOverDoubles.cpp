/*
 * Builds the navigation last, from the members declared before it, so their order in the class
 * matters. One fake opener fills both the leaving and the opening role, which lets a test see
 * refused moves and shown transcripts in the same object.
 */
#include "NavigationOverDoubles.h"

#include "services/RecordingFolderParser.h"
#include "services/SampleArchiveProvider.h"
#include "services/TranscriptStore.h"

NavigationOverDoubles::NavigationOverDoubles(const QString &archiveFolder, StatusAlertsController &statusAlerts,
                                             ArchiveHealthRefreshing &archiveHealth)
    : recordings(RecordingFolderParser(), TranscriptStore(archiveFolder), SampleArchiveProvider(archiveFolder),
                 statusAlerts)
    , navigation({
          .recordings = recordings,
          .shown = shown,
          .leaving = opener,
          .opener = opener,
          .review = review,
          .archiveHealth = archiveHealth,
          .statusAlerts = statusAlerts,
      })
{
}
