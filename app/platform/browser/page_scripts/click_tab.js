// The body of a tab click: `label` is declared before it. Clicks the first ".nav-tabs a"
// whose trimmed text is the label.
  try {
    const tab = Array.from(document.querySelectorAll('.nav-tabs a'))
        .find((link) => (link.textContent || '').trim() === label);
    if (!tab) return false;
    tab.click();
    return true;
  } catch (error) {
    return false;
  }
