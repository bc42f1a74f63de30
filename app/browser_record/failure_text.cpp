/*
 * Rethrows the stored exception so that its type can choose the text.
 */
#include "app/browser_record/failure_text.h"

#include "app/platform/base/errors.h"

namespace tirva {

QString browserFailureText(const std::exception_ptr& error) {
  try {
    // `error` must hold an exception; rethrowing a null pointer is undefined.
    std::rethrow_exception(error);
  } catch (const TimeoutError& e) {
    return e.message();
  } catch (const TirvaError& e) {
    return QStringLiteral("Exception: ") + e.message();
  } catch (...) {
    return describeError(error);
  }
}

}  // namespace tirva
