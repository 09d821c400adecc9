#pragma once
// ErrorText, and its stricter form for the dataset's own errors.

#include "fixtures/ErrorText.h"
#include "package/dataset/ZpDatasetTypes.h"

// Only a dataset error; any other exception fails the test.
template<class F>
QString DatabaseErrorText(F &&Action)
{
    try {
        Action();
    } catch (const EZpDatabaseError &e) {
        return e.Message;
    }
    return QStringLiteral("<no EZpDatabaseError>");
}
