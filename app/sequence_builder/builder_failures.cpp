/*
 * Sorts a caught exception by type, by rethrowing it into a chain of catch clauses, and returns
 * its message with a matching prefix.
 */
#include "app/sequence_builder/builder_failures.h"

#include "app/automation/automation_errors.h"

namespace tirva {

QString builderFailureText(const std::exception_ptr& failure) {
  try {
    // The pointer must hold an exception; rethrowing a null one is undefined behaviour.
    std::rethrow_exception(failure);
  } catch (const BuilderArgumentError& e) {
    return QStringLiteral("Invalid argument(s): ") + e.message();
  } catch (const AutomationArgumentError& e) {
    return QStringLiteral("Invalid argument(s): ") + e.message();
  } catch (const BuilderStateError& e) {
    return QStringLiteral("Bad state: ") + e.message();
  } catch (...) {
    return QStringLiteral("Exception: ") + describeError(failure);
  }
}

}  // namespace tirva
