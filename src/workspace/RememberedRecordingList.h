#pragma once

#include "workspace/ListedRecordings.h"
#include "workspace/PreparedRecordingStatuses.h"

// A reload's reading of the remembered folders, with the included sample, in list order, and of their
// recordings' statuses.
struct RememberedRecordingList {
    ListedRecordings listed;
    PreparedRecordingStatuses statuses;
};
