// The body of a click: `selector` (a CSS selector) is declared before it.
  try {
    const element = document.querySelector(selector);
    if (!element) return false;
    element.click();
    return true;
  } catch (error) {
    return false;
  }
