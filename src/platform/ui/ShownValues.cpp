/*
 * A process-wide notifier: renewAll emits renew on the single instance.
 */
#include "ShownValues.h"

ShownValues &ShownValues::instance()
{
    static ShownValues notifier;
    return notifier;
}

void ShownValues::renewAll() { emit instance().renew(); }
