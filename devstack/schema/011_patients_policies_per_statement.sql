-- A practice has thousands of patients, and a policy that calls auth.uid() or auth.jwt() on its
-- own reads and parses the request's claims again for every row: an import's download of every
-- patient spent most of its database time there. Wrapped in "(select ...)" the claims are read
-- once per statement (an init plan); what the policies allow stays the same.
alter policy patients_select_own on public.patients
  using (user_id = (select auth.uid()));

alter policy patients_insert_own on public.patients
  with check (user_id = (select auth.uid()));

alter policy patients_update_own on public.patients
  using (user_id = (select auth.uid()))
  with check (user_id = (select auth.uid()));

alter policy patients_delete_own on public.patients
  using (user_id = (select auth.uid()));

alter policy patients_require_aal2 on public.patients
  using (((select auth.jwt()) ->> 'aal') = 'aal2')
  with check (((select auth.jwt()) ->> 'aal') = 'aal2');
