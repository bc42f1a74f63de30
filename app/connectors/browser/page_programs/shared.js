// What the fill and the discovery programs share, put before either: how Angular is
// reached and how the text of an element's markup is read.
  const angularPresent = typeof window.angular !== 'undefined' && !!window.angular.element;
  const ngElement = (element) => window.angular.element(element);
  const markupText = (element) => {
    const decoder = document.createElement('textarea');
    decoder.innerHTML = element.innerHTML.replace(/<br\s*\/?>/gi, '\n').replace(/<[^>]*>/g, '');
    return decoder.value;
  };
