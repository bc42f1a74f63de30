-- A project whose default specialty has no category templates.
delete from public.report_category_templates where specialty = 'hno_praxis';
