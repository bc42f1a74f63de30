// The body of the field discovery, after shared.js: lists the text fields of the open tab pane (or of the
// whole page) with a selector that finds each again.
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
