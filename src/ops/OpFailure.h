#pragma once

#include "lang/Failure.h"

// A bus operation that could not be completed. The detail, where useful, follows the text
// directly (" (00001234)" for the card number a rule refused).
struct OpFailure : Failure {
    explicit OpFailure(QString key, QString detailText = {})
        : Failure(std::move(key), std::move(detailText)) {}
    OpFailure(QString key, FailureDetail detail) : Failure(std::move(key), std::move(detail)) {}
    // The numbers fill the "%d" of the key's text in order.
    OpFailure(QString key, QList<qint64> numbers)
        : Failure(std::move(key), {}, {}, std::move(numbers)) {}
};
