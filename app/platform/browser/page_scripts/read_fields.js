// The body of the field read: `selectors` (name -> selector text, or an object with
// "stableSelector"/"selector"), and the markers EDITABLE_PENDING and INVALID_SELECTOR, are
// declared before it. Reads each field by the kind of element it is; an inline-editable
// ("x-editable") field keeps its value in several places depending on its state, and the
// first non-empty one wins.
  const results = {};
  const angularPresent = typeof window.angular !== 'undefined' && !!window.angular.element;
  const scopeOf = (element) => window.angular.element(element).scope();
  const filled = (value) => value !== undefined && value !== null && String(value).trim() !== '';
  const clean = (value) => String(value).trim().replace(/[ \t]+/g, ' ').replace(/\n\s*\n+/g, '\n\n');
  const find = (selector) => {
    if (typeof selector === 'string') return document.querySelector(selector);
    if (selector && typeof selector === 'object') {
      if (selector.stableSelector && selector.stableSelector !== selector.selector) {
        const stable = document.querySelector(selector.stableSelector);
        if (stable) return stable;
      }
      if (selector.selector) return document.querySelector(selector.selector);
    }
    return document.querySelector(selector);
  };
  const inside = (element, containers, selector) => {
    const container = element.closest(containers);
    return container ? container.querySelector(selector) : null;
  };
  const editableValue = (element) => {
    const sources = [
      () => element.value,
      () => {
        const shown = inside(element, '.editable-container, .editable-wrap, .form-group',
                             '.editable-value, .editable-text, span:not(.editable-clear-x)');
        return shown ? shown.textContent : undefined;
      },
    ];
    if (angularPresent) {
      const containerScope = () => scopeOf(element.closest('.editable-container, .editable-wrap'));
      sources.push(() => scopeOf(element).$parent.$data);
      sources.push(() => scopeOf(element).$data);
      sources.push(() => containerScope().$data);
      sources.push(() => containerScope().$parent.$data);
    }
    sources.push(() => {
      const link = inside(element, '.editable-container, .form-group', 'a.editable, span.editable');
      const text = link ? link.textContent.trim() : '';
      return text === 'Empty' || text === 'Click to edit' ? undefined : text;
    });
    sources.push(() => element.getAttribute('data-value') || element.dataset.value);
    sources.push(() => {
      const hidden = inside(element, '.editable-container, .form-group', 'input[type="hidden"]');
      return hidden ? hidden.value : undefined;
    });
    for (const source of sources) {
      let value;
      try { value = source(); } catch (ignored) { value = undefined; }
      if (filled(value)) return String(value);
    }
    return null;
  };
  const valueOf = (element) => {
    const model = element.getAttribute('ng-model');
    if (model && model.includes('$parent.$data')) return editableValue(element);
    if (element.tagName === 'INPUT' || element.tagName === 'TEXTAREA') return element.value || '';
    if (model && angularPresent) {
      try {
        const view = window.angular.element(element).controller('ngModel').$viewValue;
        if (filled(view)) return String(view);
      } catch (ignored) {}
    }
    return element.textContent || '';
  };
  let found = 0;
  for (const name of Object.keys(selectors)) {
    try {
      const element = find(selectors[name]);
      if (!element) { results[name] = null; continue; }
      const value = valueOf(element);
      results[name] = value === null ? EDITABLE_PENDING : clean(value);
      found += 1;
    } catch (error) {
      results[name] = INVALID_SELECTOR;
    }
  }
  console.log('[CDP] read ' + Object.keys(selectors).length + ' fields, found ' + found);
  return results;
