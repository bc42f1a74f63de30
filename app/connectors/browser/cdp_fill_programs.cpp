#include "app/connectors/browser/cdp_fill_programs.h"

#include "app/platform/cdp_page_scripts.h"

namespace tirva::cdp_programs {

namespace {

// What the fill and the discovery programs share: how Angular is reached and how the text of
// an element's markup is read.
constexpr char16_t kShared[] =
    uR"JS(
  const angularPresent = typeof window.angular !== 'undefined' && !!window.angular.element;
  const ngElement = (element) => window.angular.element(element);
  const markupText = (element) => {
    const decoder = document.createElement('textarea');
    decoder.innerHTML = element.innerHTML.replace(/<br\s*\/?>/gi, '\n').replace(/<[^>]*>/g, '');
    return decoder.value;
  };
)JS";

// Writes every target at once and answers key -> set status. Which case applies depends on the
// element; see the status texts in cdp_filler.h.
constexpr char16_t kFillBody[] =
    uR"JS(
  const statuses = {};
  const trimmed = (text) => (text === undefined || text === null ? '' : String(text)).trim();
  const joined = (current, value) => {
    if (isOverwrite) return trimmed(value);
    const before = trimmed(current);
    const added = trimmed(value);
    if (before === '') return added;
    if (added === '') return before;
    return before + '\n\n' + added;
  };
  // A single-line input drops line breaks and would run the words together: they become blanks.
  const combine = (element, current, value) => {
    const text = joined(current, value);
    return element.tagName === 'INPUT' ? text.replace(/\s*[\r\n]+\s*/g, ' ') : text;
  };
  const fire = (element, names) => {
    for (const name of names) element.dispatchEvent(new Event(name, { bubbles: true }));
  };
  const modelController = (element) => {
    if (!angularPresent) return null;
    try { return ngElement(element).controller('ngModel') || null; } catch (ignored) { return null; }
  };
  // angular-xeditable keeps its controller on the element even when debug info is off.
  const editableController = (element) => {
    if (!angularPresent || !element.hasAttribute('editable-text')) return null;
    try {
      const controller = ngElement(element).controller('editableText');
      return controller && controller.scope && controller.save ? controller : null;
    } catch (ignored) { return null; }
  };
  const currentValue = (element) => {
    try {
      const model = element.hasAttribute('ng-model') ? modelController(element) : null;
      if (model) return model.$viewValue === undefined || model.$viewValue === null ? '' : String(model.$viewValue);
      const editable = editableController(element);
      if (editable) {
        const value = editable.scope.$parent.$eval(element.getAttribute('editable-text'));
        return value === undefined || value === null ? '' : String(value);
      }
    } catch (ignored) {}
    if (element.tagName === 'INPUT' || element.tagName === 'TEXTAREA') return element.value;
    if (element.hasAttribute('contenteditable') || element.hasAttribute('editable-text')) return markupText(element);
    return element.textContent || element.innerText || '';
  };
  const writeModel = (element, text) => {
    const model = modelController(element);
    if (!model) return false;
    model.$setViewValue(text);
    model.$render();
    const scope = ngElement(element).scope();
    if (scope && !scope.$root.$$phase) scope.$apply();
    return true;
  };
  const writeContainerScope = (element, text) => {
    if (!angularPresent) return false;
    const container = element.closest('.editable-container, .editable-wrap') || element.parentElement;
    const scope = container ? ngElement(container).scope() : null;
    if (!scope) return false;
    (scope.$parent || scope).$data = text;
    scope.$apply();
    return true;
  };
  const writeEditable = (element, text) => {
    const editable = editableController(element);
    if (!editable) return false;
    editable.scope.$data = text;
    editable.save();
    editable.scope.$apply();
    return true;
  };
  const find = (selector) => (selector ? document.querySelector(selector) : null);
  const simplified = (selector) => selector.replace(/\.ng-[\w-]+/g, '').replace(/\.active/g, '')
      .replace(/\s+/g, ' ').trim();

  const fillXEditable = (element, text) => {
    let status = null;
    try {
      if (writeContainerScope(element, text)) status = 'SUCCESS (x-editable scope append)';
    } catch (error) { console.log('[CDP] x-editable scope write failed: ' + error.message); }
    if (status) return status;
    try {
      element.value = text;
      fire(element, ['input']);
      const form = element.closest('form');
      const submit = form ? form.querySelector('button[type="submit"], button.editable-submit') : null;
      if (submit) { submit.click(); status = 'SUCCESS (x-editable form append)'; }
      fire(element, ['blur']);
    } catch (error) { console.log('[CDP] x-editable form write failed: ' + error.message); }
    if (status) return status;
    element.value = text;
    fire(element, ['input', 'change']);
    element.dispatchEvent(new KeyboardEvent('keyup', { key: 'Enter', bubbles: true }));
    fire(element, ['blur']);
    return 'SUCCESS (fallback append)';
  };

  const fillElement = (element, value) => {
    const text = combine(element, currentValue(element), value);
    if (element.readOnly || element.hasAttribute('readonly') || element.disabled ||
        element.hasAttribute('disabled')) return 'READONLY';
    if (element.getAttribute('ng-model') === '$parent.$data') return fillXEditable(element, text);
    if (element.tagName === 'INPUT' || element.tagName === 'TEXTAREA') {
      element.value = text;
      fire(element, ['input', 'change']);
      return 'SUCCESS (append)';
    }
    if (element.getAttribute('contenteditable') === 'true' || element.hasAttribute('editable-text')) {
      if (angularPresent) {
        if (writeModel(element, text) || writeEditable(element, text))
          return 'SUCCESS (editable-text model append)';
        if (writeContainerScope(element, text)) return 'SUCCESS (editable-text scope append)';
      }
      element.textContent = text;
      fire(element, ['input', 'change', 'blur']);
      return 'SUCCESS (editable-text textnode append)';
    }
    if (element.hasAttribute('ng-model')) {
      try {
        if (writeModel(element, text)) return 'SUCCESS (ng-model angular)';
      } catch (error) { console.log('[CDP] model write failed: ' + error.message); }
      element.click();
      element.focus();
      if (element.tagName === 'INPUT' || element.tagName === 'TEXTAREA') element.value = text;
      else element.textContent = text;
      fire(element, ['input', 'change', 'blur']);
      return 'SUCCESS (ng-model fallback)';
    }
    if (['readyForEditMode', 'editable', 'form-control'].some((name) => element.classList.contains(name))) {
      element.click();
      const later = combine(element, currentValue(element), value);
      setTimeout(() => { element.textContent = later; fire(element, ['input']); }, 100);
      return 'SUCCESS (dynamic append)';
    }
    return 'NOT_EDITABLE';
  };

  for (const key of Object.keys(targets)) {
    try {
      const target = targets[key];
      let element = null;
      if (target.stableSelector && target.stableSelector !== target.selector) {
        element = find(target.stableSelector);
        if (element) console.log('[CDP] Found element with stable selector: ' + target.stableSelector);
      }
      if (!element) element = find(target.selector);
      if (element) { statuses[key] = fillElement(element, target.value); continue; }
      const fallback = simplified(target.selector || '');
      const other = fallback && fallback !== target.selector ? find(fallback) : null;
      if (!other) { statuses[key] = 'NOT FOUND'; continue; }
      const text = combine(other, currentValue(other), target.value);
      if (other.tagName === 'INPUT' || other.tagName === 'TEXTAREA') {
        other.value = text;
        fire(other, ['input', 'change']);
      } else {
        other.textContent = text;
        fire(other, ['input']);
      }
      statuses[key] = 'SUCCESS (simplified append)';
    } catch (error) {
      statuses[key] = 'ERROR: ' + (error && error.message ? error.message : String(error));
    }
  }
  return statuses;
)JS";

// Lists the text fields of the open tab pane (or of the whole page) with a selector that finds
// each again.
constexpr char16_t kDiscoverBody[] =
    uR"JS(
  const scope = document.querySelector('.tab-pane.active') || document;
  const selectorOf = (element) => {
    if (element.id) return '#' + element.id;
    const steps = [];
    let node = element;
    while (node && node.nodeType === 1) {
      if (node !== element && node.id) { steps.unshift('#' + node.id); break; }
      let step = node.tagName.toLowerCase();
      const classes = (node.getAttribute('class') || '').split(' ').filter((part) => part !== '');
      if (classes.length) step += '.' + classes.join('.');
      const parent = node.parentElement;
      if (parent && parent.children.length > 1)
        step += ':nth-child(' + (Array.prototype.indexOf.call(parent.children, node) + 1) + ')';
      steps.unshift(step);
      node = parent;
    }
    return steps.join(' > ');
  };
  const nearbyLabel = (element) => {
    if (element.id) {
      const owner = Array.from(document.querySelectorAll('label'))
          .find((label) => label.getAttribute('for') === element.id);
      if (owner) return owner.textContent.trim();
    }
    let container = element.parentElement;
    for (let level = 0; level < 3 && container; level += 1, container = container.parentElement) {
      const label = Array.from(container.querySelectorAll('label')).find((found) => found !== element);
      if (label) return label.textContent.trim();
    }
    container = element.parentElement;
    for (let level = 0; level < 5 && container; level += 1, container = container.parentElement) {
      const heading = Array.from(container.querySelectorAll('h1, h2, h3, h4, h5, h6'))
          .find((found) => { const text = found.textContent.trim(); return text !== '' && text.length < 100; });
      if (heading) return heading.textContent.trim();
    }
    return '';
  };
  const currentText = (element) => {
    if (element.tagName === 'INPUT' || element.tagName === 'TEXTAREA') return element.value || '';
    if (element.getAttribute('contenteditable') !== null || element.hasAttribute('editable-text'))
      return markupText(element);
    return (element.textContent || '').trim() || (element.innerText || '').trim() || '';
  };
  const describe = (element, type, inputType, fields) => {
    const near = nearbyLabel(element);
    const model = element.getAttribute('ng-model') || '';
    return Object.assign({
      type: type, inputType: inputType, selector: selectorOf(element),
      currentText: currentText(element), label: element.getAttribute('aria-label') || near,
      nearbyLabel: near, ngModel: model, editable: element.getAttribute('editable-text') || '',
      isXEditable: model.includes('$parent.$data'),
    }, fields);
  };
  const plain = (element, index, type, inputType) => describe(element, type, inputType, {
    name: element.name || '', placeholder: element.placeholder || '', value: element.value || '',
    isEditable: !element.readOnly && !element.disabled, readOnly: !!element.readOnly,
    disabled: !!element.disabled, fieldIndex: index,
  });
  const fields = [];
  scope.querySelectorAll('input').forEach((element, index) =>
      fields.push(plain(element, index, 'INPUT', element.type || 'text')));
  scope.querySelectorAll('textarea').forEach((element, index) =>
      fields.push(plain(element, index, 'TEXTAREA', 'textarea')));
  scope.querySelectorAll('[contenteditable="true"], div[editable-text], span[editable-text]')
      .forEach((element, index) => fields.push(describe(element, 'CONTENTEDITABLE', 'contenteditable', {
        name: element.getAttribute('name') || '', placeholder: element.getAttribute('placeholder') || '',
        value: element.textContent || '',
        isEditable: element.getAttribute('contenteditable') === 'true' || element.hasAttribute('editable-text'),
        readOnly: false, disabled: false, fieldIndex: index,
      })));
  scope.querySelectorAll('.editable, .editable-click, .editable-wrap input').forEach((element) => {
    const selector = selectorOf(element);
    if (fields.some((field) => field.selector === selector)) return;
    fields.push(describe(element, element.tagName, element.type || 'editable', {
      name: element.name || '', placeholder: element.placeholder || '',
      value: element.value || element.textContent || '',
      isEditable: !element.readOnly && !element.disabled && (element.hasAttribute('contenteditable') ||
          element.hasAttribute('editable-text') || element.classList.contains('editable')),
      readOnly: !!element.readOnly, disabled: !!element.disabled, fieldIndex: fields.length,
    }));
  });
  return fields;
)JS";

}  // namespace

QString fillFields(const Json& targets, bool overwrite) {
  return cdp_scripts::invoked({{"targets", targets}, {"isOverwrite", overwrite}},
                              QString::fromUtf16(kShared) + QString::fromUtf16(kFillBody));
}

QString discoverFields() {
  return cdp_scripts::invoked({}, QString::fromUtf16(kShared) + QString::fromUtf16(kDiscoverBody));
}

}  // namespace tirva::cdp_programs
