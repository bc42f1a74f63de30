// The body of the fill, after shared.js: `targets` (key -> {"selector", "value", optional
// "stableSelector"}) and `isOverwrite` are declared before it. Writes every target at once
// and answers key -> set status; which case applies depends on the element (see the status
// texts in cdp_filler.h).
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
