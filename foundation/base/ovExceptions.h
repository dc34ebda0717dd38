#pragma once
// The program's exception classes. Every failure the program reports is an
// exception of one of these classes, carrying the message text to show.

#include <QString>
#include <stdexcept>
#include <string>

// Base of the program's own exceptions. The message is kept as UTF-8 in
// std::runtime_error; Message() gives it back as wide text.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message);
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    explicit Exception(const char* message) : std::runtime_error(message) {}

    QString Message() const;
};

// An index or value outside the range a table or type allows.
class ERangeError : public Exception {
public:
    ERangeError() : Exception("Range check error") {}
    explicit ERangeError(const QString& message) : Exception(message) {}
};

// A file that cannot be opened, created, read or written.
class EFileError : public Exception {
public:
    using Exception::Exception;
};

// A file that exists but cannot be opened for reading ("Cannot open file").
// The settings start-up retries on exactly this error.
class EFOpenError : public EFileError {
public:
    using EFileError::EFileError;
};

// A file that cannot be created or replaced ("Cannot create file").
class EFCreateError : public EFileError {
public:
    using EFileError::EFileError;
};

// A text that does not convert to the number, date or time asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Integer arithmetic that does not fit its type.
class EIntOverflow : public Exception {
public:
    EIntOverflow() : Exception("Arithmetic overflow") {}
    using Exception::Exception;
};

// An integer division by zero.
class EDivByZero : public Exception {
public:
    EDivByZero() : Exception("Division by zero") {}
    using Exception::Exception;
};

// An operation that the object's state does not allow.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};
