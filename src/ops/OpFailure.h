#pragma once

#include "Failure.h"

// A bus operation that could not be completed. The detail, where useful, follows the text
// directly (" Code:3A" for a refused result code).
struct OpFailure : Failure {
    explicit OpFailure(QString key, QString detailText = {})
        : Failure(std::move(key), std::move(detailText)) {}
};
