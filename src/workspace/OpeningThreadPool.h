#pragma once

class QThreadPool;

// The threads that read what the user has just asked to see (a recording's transcript, its supporting files):
// threads of their own, so that such a read never queues behind an import, a scan or a transcription.
QThreadPool *openingThreadPool();
