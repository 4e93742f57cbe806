#pragma once
#include <QString>

// Program-wide report state, set by the report criteria dialogs and read by the report forms.

// The tags a tag-filtered report must match, as a tag list (empty = every entry).
extern QString RepTagFilter;
