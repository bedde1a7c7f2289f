#pragma once

// The inspector shown beside the open transcript; at most one is open at a time.
enum class TranscriptInspector { speakers, review, supportingFiles };
